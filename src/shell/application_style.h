#pragma once

#include <QProxyStyle>

// The program's style: the platform's (or the one given with -style), but for the icon of the menu bar's
// overflow button, which is decoded when first drawn instead of when the menu bar is made. Decoding the
// program's first image makes Qt load every image-format plug-in (more than a millisecond), the main window
// would wait for it at start-up, and that button only shows when the menus do not fit.
class TApplicationStyle : public QProxyStyle {
public:
    explicit TApplicationStyle(const QString& base_style);
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
