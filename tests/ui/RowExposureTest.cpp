// A server that other machines reach carries the "network" mark beside its name, with the
// address as its hint, and its details list every address it listens on.

#include "tests/support/EventLoopWait.hpp"
#include "tests/support/PanelPictures.hpp"
#include "tests/ui/PointerEvents.hpp"
#include "tests/ui/RowFixture.hpp"
#include "ui/row/ElidedLabel.hpp"
#include "ui/row/ExposureMark.hpp"
#include "ui/row/SelectableText.hpp"
#include "ui/style/Palette.hpp"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

using testing::hover;

// Listens on every interface over both IPv4 and IPv6, so the row carries the mark; the position
// and picture tests below share it.
PortProcess exposedProcess() {
    PortProcess p = makeProcess();
    p.addresses = {"0.0.0.0:3000", "[::]:3000"};
    return p;
}

TEST(RowExposure, MarksAServerReachableFromTheNetworkAndNamesTheAddress) {
    struct Case {
        std::vector<std::string> addresses;
        QString hint; // empty: no mark
        QString listed;
    };
    const std::vector<Case> cases{
        {{"0.0.0.0:3000", "[::]:3000"},
         "Reachable from the network on 0.0.0.0:3000",
         "0.0.0.0:3000, [::]:3000"},
        {{"127.0.0.1:3000", "[::]:3000"},
         "Reachable from the network on [::]:3000",
         "127.0.0.1:3000, [::]:3000"},
        {{"192.168.1.20:3000"},
         "Reachable from the network on 192.168.1.20:3000",
         "192.168.1.20:3000"},
        {{"127.0.0.1:3000", "[::1]:3000"}, "", "127.0.0.1:3000, [::1]:3000"},
        {{}, "", "\u2014"},
    };
    // One panel takes the processes in turn. The cases without a mark come last, so the mark and
    // its texts have to be cleared and not just left unset.
    Machine machine;
    Panel panel(*machine.model, makeProcess());
    panel.row->setExpanded(true);
    for (const auto& c : cases) {
        PortProcess process = makeProcess();
        process.addresses = c.addresses;
        panel.row->setProcess(process);
        Panel::settle();
        const auto* mark = panel.find<ExposureMark>("exposureMark");
        ASSERT_NE(mark, nullptr);
        // isVisibleTo() asks whether the mark would show if the window did, so the answer does not
        // depend on the window being on screen.
        EXPECT_EQ(mark->isVisibleTo(&panel.window), !c.hint.isEmpty()) << c.listed.toStdString();
        EXPECT_EQ(mark->hintText(), c.hint);
        EXPECT_EQ(mark->accessibleName(), c.hint);
        EXPECT_EQ(panel.tooltipOf("exposureMark"), c.hint);
        EXPECT_EQ(panel.find<SelectableText>("addressesValue")->text(), c.listed);
        EXPECT_EQ(panel.find<ElidedLabel>("addressesLabel")->text(), "Listens on");
        // The comparison is case-sensitive, so the row's name needs its own lower-case wording;
        // the hint's "Reachable" would not match.
        EXPECT_EQ(panel.row->accessibleName().contains("reachable from the network"),
                  !c.hint.isEmpty());
    }
}

TEST(RowExposure, TheMarkStandsRightAfterTheNameInTheWarningColour) {
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette original = QApplication::palette();
    for (const auto& palette : {testing::lightPanelPalette(), testing::darkPanelPalette()}) {
        // Set before the panel is built, so its widgets start out with these colours.
        QApplication::setPalette(palette);
        Machine machine;
        Panel panel(*machine.model, exposedProcess());
        const auto* mark = panel.find<ExposureMark>("exposureMark");
        const auto* name = panel.find<ElidedLabel>("nameLabel");
        // Both boxes are mapped to the window, because positions relative to different parents
        // could not be compared.
        const QRect markBox(mark->mapTo(&panel.window, QPoint()), mark->size());
        const QRect nameBox(name->mapTo(&panel.window, QPoint()), name->size());
        EXPECT_GT(markBox.left(), nameBox.right());
        EXPECT_LE(markBox.left() - nameBox.right(), 8) << "close to the name";
        // One pixel of tolerance covers the rounding of centres between even and odd heights.
        EXPECT_LE(std::abs(markBox.center().y() - nameBox.center().y()), 1) << "on its line";
        const Palette colours = Palette::of(*panel.row);
        const QImage picture = panel.window.grab(markBox).toImage();
        // Antialiasing blends the symbol's edges with the background, so pixels are matched by hue
        // within 12 degrees instead of by exact colour. The saturation test drops the greys, whose
        // hue() is -1 and could otherwise pass for a hue near 0.
        int tinted = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAbs(picture.pixelColor(x, y).hue() - colours.orange.hue()) < 12 &&
                    picture.pixelColor(x, y).saturation() > 80)
                    ++tinted;
        EXPECT_GT(tinted, 10) << "the symbol is drawn in the warning colour";
    }
    QApplication::setPalette(original);
}

// Pictures of an exposed row, collapsed with its hint and expanded, light and dark.
TEST(RowExposure, Pictures) {
    const QPalette original = QApplication::palette();
    // Two palettes and two states give four pictures, each from a fresh machine and panel so that
    // no hover or expansion carries over.
    for (const auto& [look, palette] : {std::pair{"light", testing::lightPanelPalette()},
                                        std::pair{"dark", testing::darkPanelPalette()}}) {
        QApplication::setPalette(palette);
        for (const bool expanded : {false, true}) {
            Machine machine;
            Panel panel(*machine.model, exposedProcess());
            auto* mark = panel.find<ExposureMark>("exposureMark");
            if (expanded) {
                hover(*panel.row, true);
                panel.row->setExpanded(true);
            } else {
                hover(*mark, true);
                // The hint's widget is drawn further down, so the tooltip has to be up before the
                // picture is taken.
                ASSERT_EVENTUALLY(InstantTooltip::of(mark)->isShowing());
            }
            Panel::settle();
            QImage picture = panel.window.grab(panel.row->geometry()).toImage();
            if (!expanded) {
                // The hint floats in a window of its own: draw it where it stands.
                const QWidget* hint = InstantTooltip::of(mark)->hint();
                ASSERT_NE(hint, nullptr);
                const QPoint at = panel.window.mapFromGlobal(hint->mapToGlobal(QPoint()));
                // The canvas grows downwards to hold a hint that hangs below the row: a 52 pixel
                // row with a 24 pixel hint starting at 50 would need 74.
                QImage canvas(picture.width(), std::max(picture.height(), at.y() + hint->height()),
                              QImage::Format_ARGB32);
                // A new QImage has undefined content, so the strip below the row is given the
                // window's colour.
                canvas.fill(palette.color(QPalette::Window));
                QPainter painter(&canvas);
                painter.drawImage(0, 0, picture);
                // QWidget::grab() is not const, while hint() hands out a const pointer.
                painter.drawPixmap(at, const_cast<QWidget*>(hint)->grab());
                // The painter must let go of the canvas before the image is copied and saved.
                painter.end();
                picture = canvas;
            }
            // The state and the look are both in the name, for example row-exposed-hint-dark, so
            // the four pictures do not overwrite each other.
            const QString name =
                QStringLiteral("row-exposed-%1-%2")
                    .arg(expanded ? "expanded" : "hint", QString::fromLatin1(look));
            EXPECT_TRUE(testing::savePicture(picture, name)) << name.toStdString();
        }
    }
    QApplication::setPalette(original);
}

} // namespace
} // namespace tarnwick::ui
