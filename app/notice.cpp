/*
 * Builds a message box that the caller shows but does not delete: closing it, or destroying its
 * parent window, frees it.
 */
#include "app/notice.h"

#include <QWidget>

QMessageBox* NewNotice(QWidget& Window, const QString& Title, const QString& Text, const char* Name,
                       QMessageBox::Icon Icon) {
  auto* notice = new QMessageBox(Icon, Title, Text, QMessageBox::Ok, &Window);
  notice->setObjectName(Name);
  notice->setWindowModality(Qt::NonModal);
  notice->setAttribute(Qt::WA_DeleteOnClose);
  return notice;
}
