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

// MainForm as a plain widget: the application's own top-level window, owner of message boxes.
QWidget *MainWindow();
