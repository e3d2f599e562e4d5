// The floor for the mixer's start-up to its port dialog: a program that shows
// a dialog with the same controls and texts as the port dialog (its caption
// and size, its font, two labelled list boxes, one listing COM1 and one the
// eleven rates with 115200 locked, OK and Cancel), and nothing else, timed by
// ReportWhenDialogShown as the mixer is. A dialog without texts would load no
// fonts and so be no floor at all.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <stdlib.h>

#include "bench/dialog_shown.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  velquor::bench::ReportWhenDialogShown();
  QDialog dialog;
  dialog.setWindowTitle("Select COM Port");
  QFont font("MS Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  dialog.setFont(font);
  dialog.setFixedSize(178, 107);
  auto* ports = new QComboBox(&dialog);
  ports->setGeometry(80, 8, 89, 21);
  ports->addItem("COM1");
  auto* rates = new QComboBox(&dialog);
  rates->setGeometry(80, 40, 89, 21);
  for (const char* rate : {"110", "300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})
    rates->addItem(rate);
  rates->setCurrentIndex(rates->count() - 1);
  rates->setEnabled(false);
  (new QLabel("COM Port", &dialog))->setGeometry(8, 8, 57, 21);
  (new QLabel("Baudrate", &dialog))->setGeometry(8, 40, 57, 21);
  (new QPushButton("OK", &dialog))->setGeometry(8, 72, 75, 25);
  (new QPushButton("Cancel", &dialog))->setGeometry(96, 72, 75, 25);
  return dialog.exec();
}
