#pragma once
// Rows of an editor as a scheme's tokenizer reads them: their texts (code page 932) and which of
// them are wrapped into the next.

#include "editors/heFountain.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class FountainRows : public orrelin::TFountainRows {
public:
    explicit FountainRows(std::vector<std::string> rows, std::vector<bool> wrapped = {})
        : m_Rows(std::move(rows)), m_Wrapped(std::move(wrapped))
    {
    }
    int RowCount() const override { return static_cast<int>(m_Rows.size()); }
    std::string RowText(int row) const override { return m_Rows.at(static_cast<size_t>(row)); }
    uint8_t RowAttribute(int row) const override
    {
        return static_cast<size_t>(row) < m_Wrapped.size() && m_Wrapped[static_cast<size_t>(row)]
                   ? orrelin::kRowWrapped
                   : 0;
    }
    std::vector<std::string> m_Rows;
    std::vector<bool> m_Wrapped;  // the row's line goes on in the next row
};

} // namespace testsupport
