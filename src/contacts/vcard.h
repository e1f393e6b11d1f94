#pragma once

#include "contacts/contact_interchange.h"

#include <QByteArray>

namespace qm {

// Reads every card of a vCard file, versions 2.1, 3.0 and 4.0: folded lines,
// quoted-printable values with their CHARSET (UTF-8 by default, GBK read
// where the bytes are no UTF-8), base64 photos (ENCODING=b, BASE64, data
// URIs), grouped properties ("item1.TEL"). 姓名 comes from FN, else from N
// (family name first when it is Chinese); several TEL join in 电话; a
// second EMAIL, URL or ADR, TITLE, ROLE and IMPP other than qq go to 备注. A line without a colon, a photo that is
// no picture, a card without END are problems; the rest of the card and the
// file is read. A file without any card gives the one problem "不是 vCard 文件".
ReadContacts readVCards(const QByteArray &bytes);

// The contacts as one vCard 4.0 file: UTF-8, CRLF, lines folded at 75
// octets, photos embedded as data URIs. readVCards() gives them back equal.
QByteArray writeVCards(const QList<Contact> &contacts);

// The family name of a Chinese name (one of the two-character family names,
// else the first character); empty for a name that is not Chinese.
QString chineseFamilyName(const QString &name);

}  // namespace qm
