#pragma once

class QWidget;

// The program-wide references to the six windows, created once at start-up in this order and
// alive until the end of the run.
class TMainForm;
class TEditorForm;
class TEForm;
class TQForm;
class TAboutForm;
class TPrintForm;

extern TMainForm *MainForm;
extern TEditorForm *EditorForm;
extern TEForm *EForm;
extern TQForm *QForm;
extern TAboutForm *AboutForm;
extern TPrintForm *PrintForm;

// The application's own top-level window, owner of message boxes: the start-up registers the main
// window here, so that the shell needs no knowledge of its class. Null outside a run.
void RegisterMainWindow(QWidget *window);
QWidget *MainWindow();
