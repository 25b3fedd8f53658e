// Lays out a help text (Markdown) as a PDF document: make_help <source.md> <output.pdf> <title>.

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

// Reads a Markdown file as UTF-8 and prints it through a text document onto an A4 PDF writer. The
// exit code is 2 for a wrong argument count, 1 for an unreadable source and 0 otherwise.
int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_help <source.md> <output.pdf> <title>\n");
    return 2;
  }
  QFile source(QString::fromLocal8Bit(argv[1]));
  if (!source.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "make_help: cannot read %s\n", argv[1]);
    return 1;
  }
  const QString text = QString::fromUtf8(source.readAll());

  QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
  pdf.setTitle(QString::fromLocal8Bit(argv[3]));
  pdf.setCreator("Zonewright");
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  pdf.setResolution(300);

  QTextDocument document;
  QFont font("DejaVu Sans");
  font.setPointSizeF(10.5);
  document.setDefaultFont(font);
  document.setDefaultStyleSheet(
      "h1 { color: #1a3c8c; } h2 { color: #1a3c8c; } code { font-family: monospace; }");
  document.setMarkdown(text);
  // The document has no page size of its own, so print breaks a temporary copy into pages that fit
  // the writer's layout.
  document.print(&pdf);
  return 0;
}
