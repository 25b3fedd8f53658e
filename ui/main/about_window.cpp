/*
 * Draws the program icon in code and builds the About dialog that shows it. ZonewrightIcon
 * collects one IconPixmap drawing per size, and the TAboutBox constructor takes its picture from
 * that icon. The constructor sets up the whole dialog, with Qt parent ownership freeing its
 * widgets and layouts.
 */
#include "ui/main/about_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "numerics/format.h"

namespace {

QPixmap IconPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(235, 240, 250));
  // The half-pixel inset keeps the smoothed edge inside the pixmap.
  painter.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s / 8, s / 8);
  // Three peaks of different heights and widths over a base line, like a short trace.
  QPainterPath trace;
  const double base = 0.82 * s;
  trace.moveTo(0.08 * s, base);
  for (int i = 0; i <= 100; ++i) {
    const double x = 0.08 * s + 0.84 * s * i / 100.0;
    // Undoes the scaling of x, so u runs from 0 to 1 at every icon size and the peak positions and
    // widths hold for all of them.
    const double u = (x / s - 0.08) / 0.84;
    const double y = 0.62 * std::exp(-std::pow((u - 0.22) / 0.05, 2)) +
                     0.35 * std::exp(-std::pow((u - 0.52) / 0.07, 2)) -
                     0.18 * std::exp(-std::pow((u - 0.78) / 0.05, 2));
    // Pixel y grows downward, so a positive y rises above the base: at size 48 the first peak tops
    // out near 39.4 - 29.8 = 9.6. The subtracted third term dips below the base.
    trace.lineTo(x, base - y * s);
  }
  // The floor of 1 matters only at size 16, where s / 20 is 0.8.
  painter.setPen(QPen(QColor(20, 60, 160), std::max(1.0, s / 20)));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(trace);
  return pixmap;
}

}  // namespace

QIcon ZonewrightIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) icon.addPixmap(IconPixmap(size));
  return icon;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About Zonewright");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  ProgramIcon = new QLabel(this);
  ProgramIcon->setObjectName("ProgramIcon");
  ProgramIcon->setPixmap(ZonewrightIcon().pixmap(48, 48));

  LabelZonewright = new QLabel(this);
  LabelZonewright->setObjectName("LabelZonewright");
  QFont font("Arial");
  font.setBold(true);
  font.setPointSize(18);
  LabelZonewright->setFont(font);
  // The version is written with '.' whatever the regional settings.
  LabelZonewright->setText(QString::fromStdString("Zonewright " + FormatFixed(5.4, 1, '.')));

  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(ProgramIcon);
  top->addSpacing(12);
  top->addWidget(LabelZonewright);
  top->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(16);
  layout->addLayout(buttons);
  // Ties the dialog to its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
