/*
 * Paints the background, then the current card scaled to fit, then each field as a rectangle in
 * its preview colour around its centre. The current field is outlined in lilac, and every field
 * has a dotted inner rectangle of half its width and height.
 */
#include "app/cardsets/CardPreview.h"

#include "app/cardsets/CardSets.h"
#include "kit/Style.h"

#include <QPainter>

#include <algorithm>

void CardPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(232, 232, 232));
    // Nothing beyond the background is drawn without a card or with a card size that is not
    // positive; the negated tests also reject NaN.
    if (!card || !(card->w > 0) || !(card->h > 0))
        return;
    // One scale for both axes keeps the card's proportions with at least 12 px on every side: in a
    // 330 × 240 widget a 200 × 100 card gets min(306/200, 216/100) = 1.53 px per unit.
    const double t = std::min((width() - 24) / card->w, (height() - 24) / card->h);
    QRectF cardRect(0, 0, card->w * t, card->h * t);
    cardRect.moveCenter(QRectF(rect()).center());
    p.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(cardRect);

    for (size_t i = 0; i < card->fields.size(); ++i) {
        const CardField& f = card->fields[i];
        // `x` and `y` are the field's centre in card units, so the rectangle starts half a width
        // left and half a height above it.
        const QRectF r(cardRect.left() + (f.x - f.w / 2) * t, cardRect.top() + (f.y - f.h / 2) * t, f.w * t, f.h * t);
        p.setPen(int(i) == currentField ? QPen(orvik::kLilac, 3) : QPen(QColor(0, 0, 0, 120), 1));
        p.setBrush(fieldPreviewColor(f));
        p.drawRect(r);
        // The central half is what gets measured.
        p.setPen(QPen(QColor(255, 255, 255, 110), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(r.left() + r.width() / 4, r.top() + r.height() / 4, r.width() / 2, r.height() / 2));
    }
}
