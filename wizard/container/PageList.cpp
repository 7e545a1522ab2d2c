#include "PageList.h"

#include "PagePalette.h"
#include "QuorvellaneSwitch.h"
#include "TextStyles.h"
#include "WizardPages.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PageList::PageList(const QString& versionText, QWidget* parent) : QWidget(parent) {
    const int pad = TextStyles::padding();
    setAccessibleName(tr("Wizard steps"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(2);
    for (const WizardPage& page : WizardPages::all()) {
        QLabel* label = TextStyles::label(page.title(), parent->font(), this);
        label->setContentsMargins(6, 2, 6, 2);
        label->setAutoFillBackground(true);
        layout->addWidget(label);
        _labels.push_back(label);
    }
    layout->addStretch(1);
    // The connected device, where the user can find it: its version text and its node.
    _deviceInfo = TextStyles::label(QString(), TextStyles::caption(), this);
    _deviceInfo->setObjectName(QStringLiteral("deviceInfo"));
    _deviceInfo->setWordWrap(true); // the version text wraps between its words
    // As wide as the page names make the list, never wider (the page beside it keeps its room).
    _deviceInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _deviceInfo->hide();
    layout->addWidget(_deviceInfo);
    //: The button below the page list that opens the panel of switch access (scanning).
    _scanning = new QPushButton(tr("Switch Access…"), this);
    _scanning->setObjectName(QStringLiteral("scanningButton"));
    _scanning->setAutoDefault(false);
    layout->addWidget(_scanning);
    QLabel* version = TextStyles::label(versionText, TextStyles::caption(), this);
    version->setObjectName(QStringLiteral("version"));
    layout->addWidget(version);
}

QLabel* PageList::label(wizardState state) const {
    return _labels[static_cast<size_t>(WizardPages::indexOf(state))];
}

void PageList::markCurrent(wizardState current, const QPalette& window) {
    const std::vector<WizardPage>& pages = WizardPages::all();
    for (size_t i = 0; i < pages.size(); ++i) {
        QLabel* label = _labels[i];
        const bool isCurrent = pages[i].state() == current;
        QPalette pal = window;
        if (isCurrent)
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                // The highlight darkened or lightened where its text would not be legible on it
                // (Fusion's #308cc6 with white text is 3.6:1).
                const QColor text = window.color(group, QPalette::HighlightedText);
                pal.setColor(group, QPalette::Window,
                             PagePalette::legible(window.color(group, QPalette::Highlight), {text},
                                                  PagePalette::textContrast));
                pal.setColor(group, QPalette::WindowText, text);
            }
        label->setPalette(pal);
        label->setAccessibleDescription(isCurrent ? tr("current page") : QString());
    }
}

QString PageList::deviceInfoText(const FoundDongle& dongle) {
    return QStringLiteral("%1\n%2").arg(QString::fromStdString(dongle.version),
                                        QString::fromLocal8Bit(dongle.path));
}

void PageList::refreshDeviceInfo(const QuorvellaneSwitch& quorvellane) {
    using S = QuorvellaneSwitch::ConnectionStatus;
    const S state = quorvellane.connectionState();
    const std::optional<FoundDongle> dongle = quorvellane.connectedDongle();
    if (!dongle || (state != S::connected && state != S::writing)) {
        _deviceInfo->hide();
        return;
    }
    const QString full = deviceInfoText(*dongle);
    // A long node name (a link in a folder of its own) is cut in the middle to the list's width;
    // the tooltip and the accessible name keep it whole.
    const int width = std::max(sizeHint().width() - 2 * TextStyles::padding(), 40);
    const QString path = QString::fromLocal8Bit(dongle->path);
    _deviceInfo->setText(
        QStringLiteral("%1\n%2").arg(QString::fromStdString(dongle->version),
                                     _deviceInfo->fontMetrics().elidedText(path, Qt::ElideMiddle, width)));
    _deviceInfo->setToolTip(full);
    //: %1 is the device's version text, then on a new line the dongle's node.
    _deviceInfo->setAccessibleName(tr("Connected device: %1").arg(full));
    _deviceInfo->show();
}
