#pragma once

#include <QString>

#include <optional>

namespace common {

// A field named as "{Table.Field}".
struct FieldRef {
    QString table;
    QString field;
};

// A range selection "{Table.Field} in 'start' to 'end'": the records whose field lies between
// the two texts, both included.
struct SelectionRange {
    FieldRef ref;
    QString start;
    QString end;
};

// The outcome of reading a selection formula: ok with no range for an empty formula (every
// record), ok with a range, or not ok with a French message.
struct ParsedFormula {
    bool ok = false;
    std::optional<SelectionRange> range;
    QString error;
};

// Reads a selection formula. Blanks between the parts are free, the keywords "in" and "to"
// may be in any case, and a literal is written between apostrophes with each apostrophe inside
// it doubled ('O''Brien'). Anything else is refused.
ParsedFormula parseSelectionFormula(const QString& text);

// Reads a sort field "+{Table.Field}" (ascending). Returns nothing when the text is not one.
std::optional<FieldRef> parseSortField(const QString& text);

} // namespace common
