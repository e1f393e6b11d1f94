#pragma once

class QWidget;

namespace qm {

struct AppContext;

// "播放MP3": asks for a music file ("MP3 音乐 (*.mp3)") and hands it to the
// desktop's standard opener (xdg-open), which plays it in the user's default
// music player; nothing is waited for. Without the opener, says which
// package to install; a cancelled choice does nothing; an opener that cannot
// be started is reported with the file's name. Messages appear over parent.
void playMusic(AppContext &context, QWidget *parent);

}  // namespace qm
