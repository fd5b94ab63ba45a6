#pragma once
// The Java colouring scheme: the C family's tokenizer without a preprocessor, with """ text
// blocks in Str; "/** */" documentation comments are comments like "/* */".

#include "editors/fountains/CppFountain.h"

namespace orrelin {

class TJavaFountain : public TCodeFountain {
public:
    explicit TJavaFountain(ConstructKey key) : TCodeFountain(key) {}

    std::unique_ptr<TFountainParser> CreateParser() override;

protected:
    void CreateColors() override;
};

} // namespace orrelin
