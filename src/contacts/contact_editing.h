#pragma once

#include <QByteArray>
#include <optional>

class QWidget;

namespace qm {

struct AppContext;
struct Contact;
class ShellFrame;

// Adds a contact to the contact file. Closes every record file, opens the
// contact file (current), removes every space from the name, appends the
// contact and shows it by the contact display, so that the count and the
// title follow. Refuses an empty name with "姓名未输入！" and reports a refused
// record (also when the file could not be opened) with "加入好友失败！",
// both under "错误" with the stop icon. True when the contact was added.
bool addContact(AppContext &context, ShellFrame &frame, Contact contact);

// Asks for a photo file with the open-file dialog (no filter). The file's
// bytes, unchecked (empty when it cannot be read); nullopt when cancelled.
std::optional<QByteArray> choosePhotoFile(AppContext &context, QWidget *parent);

// Deletes the current record of the current record file after "你真的要删除当前好友吗？"
// ("询问", Yes/No, No the default) is answered Yes, packs the file, takes
// the new count and shows its first record. A copy in the category view
// takes its contact in the contact file with it. Without a current record
// nothing happens. True when a contact was deleted.
bool deleteCurrentContact(AppContext &context, ShellFrame &frame);

// Opens the record editor "通信记录编辑" over the current record file; when
// it closes, takes the count and shows the first record. Changes made to
// copies in the category view are carried to their contacts.
void modifyContacts(AppContext &context, ShellFrame &frame);

}  // namespace qm
