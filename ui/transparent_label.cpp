#include "transparent_label.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace quarnel::ui {

TransparentLabel::TransparentLabel(QString text, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
{
    setCursor(Qt::ArrowCursor);
}

void TransparentLabel::setText(const QString &text)
{
    m_text = text;
    update();
}

void TransparentLabel::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

void TransparentLabel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit leftButtonPressed();
}

// The second press of a double click arrives as a double click. QWidget would pass it on as
// one more press; nothing is bound to a double click, so it ends here.
void TransparentLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

} // namespace quarnel::ui
