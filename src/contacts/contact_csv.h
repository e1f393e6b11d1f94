#pragma once

#include "contacts/contact_interchange.h"

#include <QByteArray>

namespace qm {

// Reads a CSV file of contacts: UTF-8 (with or without a byte-order mark)
// or, when the bytes are no UTF-8, GBK; fields in double quotes may hold
// commas, quotes ("") and line breaks. The first row names the columns: our
// own headings and the usual English ones of web mail address books ("First
// Name", "Last Name", "E-mail Address", "Mobile Phone", ...), any case.
// Several phone columns join in 电话; a column no field takes goes to 备注
// as "heading：value". A row without a name, or a quote left open, is a
// problem naming its line; the other rows are read.
ReadContacts readContactCsv(const QByteArray &bytes);

// The contacts as CSV: UTF-8 with a byte-order mark, CRLF, a header row of
// our Chinese headings; every field but 像片.
QByteArray writeContactCsv(const QList<Contact> &contacts);

}  // namespace qm
