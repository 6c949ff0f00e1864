// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/Toolbar.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>

#include <cmath>

#include "app/FMain.h"

namespace pq {

namespace {

enum class TGlyph { Close, Open, Save, SaveAs, SaveDefault, Word, Excel, PowerPoint };

// Widths and heights scale with R, so one routine serves the 17 pixel disk and the 15 pixel ones.
// It leaves the painter without a pen, so a caller that wants outlines afterwards must set one.
void DrawDisk(QPainter& P, const QRectF& R) {
  P.setPen(QPen(QColor(30, 60, 120), 1.2));
  P.setBrush(QColor(60, 110, 190));
  P.drawRoundedRect(R, 1.5, 1.5);
  P.setBrush(QColor(240, 244, 250));
  P.setPen(Qt::NoPen);
  // The side margins are equal, since 0.22 + 0.56 + 0.22 makes the full width: for R from 3.5 to
  // 20.5 the strip runs from 7.24 to 16.76.
  P.drawRect(
      QRectF(R.left() + R.width() * 0.22, R.top() + 1.5, R.width() * 0.56, R.height() * 0.36));
  P.setBrush(QColor(200, 210, 225));
  P.drawRect(QRectF(R.left() + R.width() * 0.25, R.bottom() - R.height() * 0.38, R.width() * 0.5,
                    R.height() * 0.38 - 1.5));
}

void DrawLetterBadge(QPainter& P, const QColor& Colour, QChar Letter) {
  P.setPen(Qt::NoPen);
  P.setBrush(Colour);
  // The badge spans 2.5 to 21.5, which leaves the same margin on each side of the 24 pixel canvas.
  P.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 3.5, 3.5);
  QFont Font = P.font();
  Font.setBold(true);
  // A pixel size keeps the letter in proportion to the badge whatever the screen's resolution; a
  // point size would vary with it.
  Font.setPixelSize(14);
  P.setFont(Font);
  P.setPen(Qt::white);
  P.drawText(QRectF(2.5, 2.5, 19, 19), Qt::AlignCenter, QString(Letter));
}

QIcon DrawIcon(TGlyph Glyph) {
  QPixmap Pixmap(24, 24);
  // A new pixmap's content is undefined, so it must be cleared before shapes are drawn that leave
  // parts of it uncovered.
  Pixmap.fill(Qt::transparent);
  QPainter P(&Pixmap);
  P.setRenderHint(QPainter::Antialiasing);
  switch (Glyph) {
    case TGlyph::Close: {
      P.setPen(Qt::NoPen);
      P.setBrush(QColor(196, 48, 43));
      P.drawEllipse(QRectF(3, 3, 18, 18));
      P.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
      P.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
      P.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
      break;
    }
    case TGlyph::Open: {
      QPainterPath Back;
      Back.moveTo(2.5, 6);
      Back.lineTo(9, 6);
      Back.lineTo(11, 8);
      Back.lineTo(20.5, 8);
      Back.lineTo(20.5, 19.5);
      Back.lineTo(2.5, 19.5);
      Back.closeSubpath();
      P.setPen(QPen(QColor(160, 110, 20), 1));
      P.setBrush(QColor(230, 180, 60));
      P.drawPath(Back);
      QPainterPath Front;
      Front.moveTo(2.5, 19.5);
      Front.lineTo(6, 11);
      Front.lineTo(22.5, 11);
      Front.lineTo(20.5, 19.5);
      Front.closeSubpath();
      // The front flap is drawn second to cover the lower part of the back, and keeps the outline
      // pen set for it.
      P.setBrush(QColor(248, 208, 100));
      P.drawPath(Front);
      break;
    }
    case TGlyph::Save:
      DrawDisk(P, QRectF(3.5, 3.5, 17, 17));
      break;
    case TGlyph::SaveAs:
      // The smaller disk ends at 17.5, which leaves room at the lower right for the pencil.
      DrawDisk(P, QRectF(2.5, 2.5, 15, 15));
      P.setPen(QPen(QColor(90, 60, 20), 1));
      P.setBrush(QColor(245, 200, 80));
      {
        // The inner block ends Pencil's scope before the next case label; C++ forbids a switch to
        // jump past its initialisation.
        QPainterPath Pencil;
        Pencil.moveTo(12, 21);
        Pencil.lineTo(13, 17.5);
        Pencil.lineTo(20, 10.5);
        Pencil.lineTo(22.5, 13);
        Pencil.lineTo(15.5, 20);
        Pencil.closeSubpath();
        P.drawPath(Pencil);
      }
      break;
    case TGlyph::SaveDefault: {
      DrawDisk(P, QRectF(2.5, 2.5, 15, 15));
      QPainterPath Star;
      const QPointF C(17.5, 17.5);
      for (int I = 0; I < 10; ++I) {
        // Ten points lie 36 degrees apart, starting straight up because y grows downwards. Even
        // points use radius 6 and odd ones 2.6: I = 0 gives (17.5, 11.5), I = 1 about (19.0,
        // 15.4).
        const double Angle = -M_PI / 2 + I * M_PI / 5;
        const double Radius = (I % 2 == 0) ? 6.0 : 2.6;
        const QPointF Pt(C.x() + Radius * std::cos(Angle), C.y() + Radius * std::sin(Angle));
        if (I == 0)
          Star.moveTo(Pt);
        else
          Star.lineTo(Pt);
      }
      Star.closeSubpath();
      P.setPen(QPen(QColor(150, 100, 0), 0.8));
      P.setBrush(QColor(255, 200, 0));
      P.drawPath(Star);
      break;
    }
    case TGlyph::Word:
      DrawLetterBadge(P, QColor(43, 87, 154), QLatin1Char('W'));
      break;
    case TGlyph::Excel:
      DrawLetterBadge(P, QColor(33, 115, 70), QLatin1Char('X'));
      break;
    case TGlyph::PowerPoint:
      DrawLetterBadge(P, QColor(200, 70, 40), QLatin1Char('P'));
      break;
  }
  return QIcon(Pixmap);
}

// A toolbar picture drawn the first time anybody asks for it. Drawing the letter
// badges loads a bold font; a run from the command line whose window is never
// painted has no use for that.
class TGlyphIconEngine final : public QIconEngine {
 public:
  explicit TGlyphIconEngine(TGlyph Glyph) : FGlyph(Glyph) {}
  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override {
    // Passing Mode on lets the inner QIcon produce the greyed look of a disabled button.
    Icon().paint(Painter, Rect, Qt::AlignCenter, Mode, State);
  }
  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    return Icon().pixmap(Size, Mode, State);
  }
  // Even a size question draws the picture, since the answer comes from the finished icon. The
  // result can be smaller than asked for, but not larger.
  QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    return Icon().actualSize(Size, Mode, State);
  }
  QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override {
    return Icon().availableSizes(Mode, State);
  }
  // A copy made after drawing shares the finished picture; one made before draws its own when
  // asked.
  QIconEngine* clone() const override { return new TGlyphIconEngine(*this); }

 private:
  const QIcon& Icon() {
    // A null FIcon marks a picture not yet drawn, so DrawIcon runs once for this engine.
    if (FIcon.isNull()) FIcon = DrawIcon(FGlyph);
    return FIcon;
  }
  TGlyph FGlyph;
  QIcon FIcon;
};

// The QIcon takes ownership of the engine and deletes it.
QIcon MakeIcon(TGlyph Glyph) { return QIcon(new TGlyphIconEngine(Glyph)); }

// A hint "short|long": the short part is the tooltip, the long one the status tip.
QAction* NewAction(QActionGroup* Group, const char* Name, const QString& Caption,
                   const QString& Hint, TGlyph Glyph) {
  // An action whose parent is an action group joins that group by itself, so no addAction call on
  // the group is needed.
  auto* Action = new QAction(MakeIcon(Glyph), Caption, Group);
  Action->setObjectName(QLatin1String(Name));
  // "Convert Word to PDF|Attach to Word" gives the tooltip "Convert Word to PDF" and the status
  // tip "Attach to Word". Without a bar the index is -1 and both get the whole text, as for
  // SaveAsDefault.
  const int Bar = Hint.indexOf(QLatin1Char('|'));
  Action->setToolTip(Bar < 0 ? Hint : Hint.left(Bar));
  Action->setStatusTip(Bar < 0 ? Hint : Hint.mid(Bar + 1));
  return Action;
}

}  // namespace

void BuildToolbar(TFMain& F) {
  F.ActionList = new QActionGroup(&F);
  F.ActionList->setObjectName(QStringLiteral("ActionList"));
  // Action groups are exclusive by default, which would allow one ticked action at a time if these
  // were made checkable.
  F.ActionList->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);

  F.CloseCmd = NewAction(F.ActionList, "CloseCmd", QStringLiteral("Close"),
                         QStringLiteral("Close|Close"), TGlyph::Close);
  F.OpenCmd = NewAction(F.ActionList, "OpenCmd", QStringLiteral("Open"),
                        QStringLiteral("Open settings|Open settings"), TGlyph::Open);
  F.SaveCmd = NewAction(F.ActionList, "SaveCmd", QStringLiteral("Save"),
                        QStringLiteral("Save settings|Save settings"), TGlyph::Save);
  F.SaveAsCmd = NewAction(F.ActionList, "SaveAsCmd", QStringLiteral("Save as"),
                          QStringLiteral("Save settings as|Save settings as"), TGlyph::SaveAs);
  F.SaveAsDefault = NewAction(
      F.ActionList, "SaveAsDefault", QStringLiteral("Save as default"),
      QStringLiteral("Save settings as default settings and automatically loads when starts up"),
      TGlyph::SaveDefault);
  F.WordCmd = NewAction(F.ActionList, "WordCmd", QStringLiteral("Word"),
                        QStringLiteral("Convert Word to PDF|Attach to Word"), TGlyph::Word);
  F.ExcelCmd = NewAction(F.ActionList, "ExcelCmd", QStringLiteral("Excel"),
                         QStringLiteral("Convert Excel to PDF|Attach to Excel"), TGlyph::Excel);
  F.PowerPointCmd = NewAction(F.ActionList, "PowerPointCmd", QStringLiteral("PowerPoint"),
                              QStringLiteral("Convert PowerPoint to PDF|Attach to PowerPoint"),
                              TGlyph::PowerPoint);

  F.ToolBar1 = new QToolBar(&F);
  F.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  F.ToolBar1->setWindowTitle(QStringLiteral("Toolbar"));
  F.ToolBar1->setMovable(false);
  F.ToolBar1->setFloatable(false);
  F.ToolBar1->setIconSize(QSize(24, 24));
  F.ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // This policy also keeps the request from passing to the main window, whose standard menu could
  // hide the toolbar.
  F.ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
  F.ToolBar1->addAction(F.CloseCmd);
  F.ToolBar1->addSeparator();
  F.ToolBar1->addAction(F.OpenCmd);
  F.ToolBar1->addAction(F.SaveCmd);
  F.ToolBar1->addAction(F.SaveAsCmd);
  F.ToolBar1->addSeparator();
  F.ToolBar1->addAction(F.SaveAsDefault);
  F.ToolBar1->addSeparator();
  F.ToolBar1->addAction(F.WordCmd);
  F.ToolBar1->addAction(F.ExcelCmd);
  F.ToolBar1->addAction(F.PowerPointCmd);
  F.addToolBar(Qt::TopToolBarArea, F.ToolBar1);
}

}  // namespace pq
