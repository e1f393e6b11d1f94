#pragma once

namespace qm {

struct AppContext;
class ShellFrame;

// "导入联系人": asks for a .vcf or .csv file with the open-file dialog,
// imports it into the contact file (see importContacts) and shows the
// summary ("导入完成：……" as a notice, a failure under "错误"); then shows
// the contact file from its first record. A file that cannot be read is
// reported and changes nothing.
void importContactsFromFile(AppContext &context, ShellFrame &frame);

// Which contacts an export writes.
enum class ExportScope {
    Shown,    // the category view when current (the chosen category), else every contact
    Current,  // the contact shown
};

// "导出联系人" / "导出当前联系人": asks for the file with the save dialog
// (vCard or CSV, by the name's extension, .vcf when none), writes it whole
// and says how many contacts it holds; nothing to export is reported. The
// current file and its position stay as they were.
void exportContactsToFile(AppContext &context, ShellFrame &frame, ExportScope scope);

}  // namespace qm
