#pragma once

#include "platform/record_database.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

namespace qm {

// How the fields of a record file read to the user where that differs from
// what is stored: a heading in place of a field's name, and the two texts a
// logical field shows for true and false. The file keeps its names and types.
struct FieldPresentation {
    // How a number field that holds a code reads: 0 as an empty text, and
    // at least `digits` digits, zeros put in front (a postcode 10020 reads
    // "010020" with 6).
    struct CodeForm {
        int digits = 0;
    };

    QHash<QString, QString> headings;                      // field name -> heading
    QHash<QString, QPair<QString, QString>> logicalTexts;  // field name -> texts of true, false
    QHash<QString, CodeForm> codeForms;                    // field name -> how its number reads

    // The field's heading, or its name when it has none.
    QString heading(const FieldSpec &field) const;
    // True when the logical field has texts of its own.
    bool hasLogicalTexts(const FieldSpec &field) const;
    // The text of a logical value: the field's own, else "真" or "假".
    QString logicalText(const FieldSpec &field, bool value) const;
    // The value one of the field's two texts stands for; nothing for any
    // other text.
    std::optional<bool> logicalValue(const FieldSpec &field, const QString &text) const;
    // The text of a number field's value: by its code form, else plain decimal.
    QString numberText(const FieldSpec &field, double value) const;
    // The text a stored value of the field shows in lists and grids: numbers
    // by numberText(), logicals by logicalText(), date-times by
    // chineseDateTimeText() (empty for none), byte arrays by their size
    // (empty for none).
    QString valueText(const FieldSpec &field, const QVariant &value) const;
};

}  // namespace qm
