#pragma once

#include "contacts/contact_interchange.h"

#include <QByteArray>

namespace qm {

// Reads a CSV file of contacts: UTF-8 (with or without a byte-order mark)
// or, when the bytes are no UTF-8, GBK; fields in double quotes may hold
// commas, quotes ("") and line breaks. The first row names the columns: our
// own headings and the English ones of web-mail address books, any case:
// "First Name", "Nickname", "Organization Name", "Labels", the numbered
// "Phone 1 - Label" and "Phone 1 - Value", "Address 1 - Postal Code", ...
// A cell may hold several values with " ::: " between them. Phones join
// 电话 with their labels in Chinese; a birthday without a year ("--05-20")
// becomes "05-20"; a Chinese name is family name first without spaces, any
// other given name first with its spaces. What no field takes goes to 备注
// under a Chinese caption, a column nothing reads is named as left out; each
// such contact has one line in `changed`. A row without a name, or a quote
// left open, is a problem naming its line; the other rows are read.
ReadContacts readContactCsv(const QByteArray &bytes);

// The contacts as CSV: UTF-8 with a byte-order mark, CRLF, a header row of
// our Chinese headings; every field but 像片.
QByteArray writeContactCsv(const QList<Contact> &contacts);

}  // namespace qm
