#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace storage {

// A SELECT text of the form the windows use, taken apart:
//   SELECT * | field {, field} FROM table
//     [WHERE field = number | field = ? | field LIKE ?]
//     [ORDER BY field [ASC|DESC] {, field [ASC|DESC]}]   (four fields at most)
//     [;]
// Keywords in any case, blanks anywhere between the parts. Names are checked against the file
// by the engine, not here.
struct SelectText {
    enum class Condition { None, Equal, Like };
    struct Order {
        QString field;
        bool descending = false;
    };

    bool allFields = false;
    QStringList fields;
    QString table;
    Condition condition = Condition::None;
    QString conditionField;
    bool conditionBound = false; // "?": the value comes from the caller
    qint64 conditionNumber = 0;  // otherwise the number written in the text
    QList<Order> order;
};

// Throws EngineError BadQuery for any other text.
SelectText parseSelect(const QString& text);

} // namespace storage
