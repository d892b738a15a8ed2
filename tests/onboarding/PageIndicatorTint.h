#pragma once

#include "OnboardingPageIndicator.h"
#include "OnboardingStyle.h"

#include <QColor>
#include <QImage>

// Whether the middle of the dot (counted from 1) is drawn in the accent colour.
inline bool isTinted(OnboardingPageIndicator& indicator, int dot) {
    const QImage image = indicator.grab().toImage();
    const qreal side = image.height() / image.devicePixelRatio();
    const QPoint centre(int((2 * (dot - 1) + 0.5) * side * image.devicePixelRatio()),
                        image.height() / 2);
    const QColor tint = OnboardingStyle::tint(indicator.palette());
    const QColor pixel = image.pixelColor(centre);
    return qAbs(pixel.red() - tint.red()) < 8 && qAbs(pixel.green() - tint.green()) < 8 &&
           qAbs(pixel.blue() - tint.blue()) < 8;
}
