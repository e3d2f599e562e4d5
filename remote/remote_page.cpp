/*
 * Assembles the page from three embedded resources, with style and script placed inline, and
 * derives a content security policy that admits these two by their SHA-256 hashes.
 */
#include "remote/remote_page.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

QByteArray Resource(const char* Name) {
  QFile file(QStringLiteral(":/velquor/remote/") + QLatin1String(Name));
  // The resources are linked into the program: they are always there.
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

QByteArray HashSource(const QByteArray& Text) {
  return "'sha256-" + QCryptographicHash::hash(Text, QCryptographicHash::Sha256).toBase64() + "'";
}

}  // namespace

TRemotePage BuildRemotePage() {
  const QByteArray style = Resource("page.css");
  const QByteArray script = Resource("page.js");
  QByteArray html = Resource("index.html");
  // A browser hashes everything between an element's tags, so each marker must be the whole
  // content of its element: one extra space in index.html and the policy would block it.
  html.replace("/*STYLE*/", style);
  html.replace("/*SCRIPT*/", script);
  const QByteArray policy = "default-src 'none'; script-src " + HashSource(script) + "; style-src " +
                            HashSource(style) + "; connect-src 'self'; img-src data:; base-uri 'none'; " +
                            "form-action 'none'; frame-ancestors 'none'";
  return {html.toStdString(), policy.toStdString()};
}
