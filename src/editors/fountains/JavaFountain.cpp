#include "editors/fountains/JavaFountain.h"

namespace orrelin {

std::unique_ptr<TFountainParser> TJavaFountain::CreateParser()
{
    TCFamilyParser::TOptions options;
    options.TextBlocks = true;
    return std::make_unique<TCFamilyParser>(this, options);
}

void TJavaFountain::CreateColors()
{
    TCodeFountain::CreateColors();
    KindColors().Set(TCFamilyParser::kBlockComment, Comment());
    KindColors().Set(TCFamilyParser::kTextBlock, Str());
}

} // namespace orrelin
