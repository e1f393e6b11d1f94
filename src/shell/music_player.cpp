/*
 * Looks for xdg-open, lets the user pick an MP3 file and starts the opener on it detached,
 * reporting each failure over parent.
 */
#include "shell/music_player.h"

#include "shell/app_context.h"

#include <QDir>

namespace qm {

void playMusic(AppContext &context, QWidget *parent)
{
    // The opener is looked for before the file dialog, so the user is not asked for a file that
    // could not be played.
    const QString opener = context.services.launcher->findExecutable({QStringLiteral("xdg-open")});
    if (opener.isEmpty()) {
        context.services.messages->show(
            parent, MessageRequest::notice(QStringLiteral("没有找到打开音乐文件的程序，请安装软件包 xdg-utils 后再试。")));
        return;
    }
    const QString music = context.services.files->openFile(parent, QStringLiteral("选择要播放的音乐"),
                                                           QStringLiteral("MP3 音乐 (*.mp3)"));
    if (music.isEmpty())
        return;
    // Detached: returns at once; false only when the opener could not be started.
    if (!context.services.launcher->startDetached(opener, {music}))
        context.services.messages->show(
            parent, MessageRequest::error(QStringLiteral("无法播放“%1”：打开音乐文件的程序没有启动。")
                                              .arg(QDir::toNativeSeparators(music))));
}

}  // namespace qm
