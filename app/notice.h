// A notice over the mixer's window that holds nothing up: not modal, so the
// window's controls, MIDI, the web page and OSC go on while it is open, and
// freed when it is closed. The window's MIDI, web page and OSC messages use it.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// A new notice named Name (for tests and screen readers), not yet shown.
QMessageBox* NewNotice(QWidget& Window, const QString& Title, const QString& Text, const char* Name,
                       QMessageBox::Icon Icon = QMessageBox::Warning);
