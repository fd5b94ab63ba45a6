#pragma once
// The colours the programming-language schemes share (Ank, Comment, DBCS, Int, Str, Symbol) and
// the colour each of the base's token kinds takes in them; tabs keep the editor's colours.

#include "editors/fountains/SchemeFountain.h"

namespace orrelin {

class TCodeFountain : public TSchemeFountain {
public:
    using TSchemeFountain::TSchemeFountain;

    TFountainColor& Ank() { return *m_Ank; }
    TFountainColor& Comment() { return *m_Comment; }
    TFountainColor& DBCS() { return *m_DBCS; }
    TFountainColor& Int() { return *m_Int; }
    TFountainColor& Str() { return *m_Str; }
    TFountainColor& Symbol() { return *m_Symbol; }

protected:
    // Descendants call it first, then add their colours and kinds.
    void CreateColors() override
    {
        TSchemeFountain::CreateColors();
        m_Ank = &AddColor("Ank");
        m_Comment = &AddColor("Comment");
        m_DBCS = &AddColor("DBCS");
        m_Int = &AddColor("Int");
        m_Str = &AddColor("Str");
        m_Symbol = &AddColor("Symbol");
        SetPlainKindColors(KindColors(), {.Ank = *m_Ank, .Comment = *m_Comment, .DBCS = *m_DBCS, .Int = *m_Int,
                                          .Str = *m_Str, .Symbol = *m_Symbol});
    }

private:
    TFountainColor* m_Ank = nullptr;
    TFountainColor* m_Comment = nullptr;
    TFountainColor* m_DBCS = nullptr;
    TFountainColor* m_Int = nullptr;
    TFountainColor* m_Str = nullptr;
    TFountainColor* m_Symbol = nullptr;
};

} // namespace orrelin
