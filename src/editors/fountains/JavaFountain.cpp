#include "editors/fountains/JavaFountain.h"

namespace orrelin {

std::unique_ptr<TFountainParser> TJavaFountain::CreateParser()
{
    TCFamilyParser::TOptions options;
    options.TextBlocks = true;
    return std::make_unique<TCFamilyParser>(this, options);
}

TFountainColor* TJavaFountain::KindColor(uint8_t kind)
{
    switch (kind) {
    case TCFamilyParser::kBlockComment:
        return &Comment();
    case TCFamilyParser::kTextBlock:
        return &Str();
    default:
        return TCodeFountain::KindColor(kind);
    }
}

} // namespace orrelin
