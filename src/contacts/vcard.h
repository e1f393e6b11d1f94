#pragma once

#include "contacts/contact_interchange.h"

#include <QByteArray>

namespace qm {

// Reads every card of a vCard file, versions 2.1, 3.0 and 4.0: folded lines,
// quoted-printable values with their CHARSET (UTF-8 by default, GBK read
// where the bytes are no UTF-8), base64 photos (ENCODING=b, BASE64, data
// URIs), grouped properties ("item1.TEL" labelled by "item1.X-ABLabel").
// 姓名 comes from FN, else from N (a Chinese name family name first without
// spaces, any other given name first with its spaces). Each TEL joins 电话
// with its label in Chinese (phoneLabel()); NICKNAME and Android's nickname
// row fill 网名; ORG and TITLE 工作单位; IMPP of QQ and X-QQ QQ号码; a
// lunar X-ALTBDAY 出生年月 in its 农历 form (a solar BDAY beside it goes to
// 备注). A second EMAIL, URL or ADR, relations, dates and other services go
// to 备注 under Chinese captions; properties no field takes are named as
// left out. Each contact with anything in 备注 or left out has one line in
// `changed`. A line without a colon, a photo that is no picture, a card
// without END are problems; the rest of the card and the file is read. A
// file without any card gives the one problem "不是 vCard 文件".
ReadContacts readVCards(const QByteArray &bytes);

// The contacts as one vCard 3.0 file, as phones read it back: UTF-8, CRLF,
// lines folded at 75 octets, NICKNAME, typed TELs (a label of the user's own
// as X-ABLabel), QQ as IMPP and X-QQ, a solar birthday as BDAY and a lunar
// one as X-ALTBDAY, 邮编 with its six digits, photos embedded in base64.
// readVCards() gives them back equal.
QByteArray writeVCards(const QList<Contact> &contacts);

// The family name of a Chinese name (one of the two-character family names,
// else the first character); empty for a name that is not Chinese.
QString chineseFamilyName(const QString &name);

}  // namespace qm
