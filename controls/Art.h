#pragma once

#include <QPixmap>
#include <QString>

// The generated art, from Qt resources: backgrounds ":/art/<window>.jpg" for window in main,
// editor, record, question, about; button faces ":/art/<window>_<word>_up.png" and "_down.png"
// (word in lower case: main_search, main_editor, main_help, main_about, main_close, editor_add,
// editor_edit, editor_delete, editor_exit, record_save, record_cancel, question_yes, question_no).
QPixmap ArtPixmap(const QString &name); // name without ":/art/", with extension
