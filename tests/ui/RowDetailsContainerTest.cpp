#include "ui/row/RowDetailsView.hpp"

#include "ui/row/ElidedLabel.hpp"
#include "ui/row/SelectableText.hpp"

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

// The details of a container's row name the container and its image; an ordinary row's, the
// process. One view shows both in turn, as a row does when its port changes hands.
TEST(RowDetailsContainer, ShowsTheContainerInsteadOfTheForwardersPid) {
    RowDetailsView view;
    PortProcess row;
    row.pid = 4242;
    row.port = 3000;
    row.command = "node:20-alpine";
    row.container = ContainerInfo{"3f4e", "shop-web-1", "node:20-alpine", "podman"};
    struct Line {
        const char* field;
        QString caption, value;
    };
    const auto check = [&](const std::vector<Line>& lines) {
        view.setProcess(row, SystemTime{});
        for (const auto& [field, caption, value] : lines) {
            const auto* shown = view.findChild<SelectableText*>(QString(field) + "Value");
            const auto* label = view.findChild<ElidedLabel*>(QString(field) + "Label");
            ASSERT_TRUE(shown && label) << field;
            EXPECT_EQ(label->text(), caption) << field;
            EXPECT_EQ(shown->text(), value) << field;
            EXPECT_EQ(shown->accessibleName(), caption) << field;
        }
    };
    check({{"pid", "Container", "shop-web-1 (Podman)"}, {"command", "Image", "node:20-alpine"}});
    row.container.reset();
    row.command = "node";
    check({{"pid", "PID", "4242"}, {"command", "Command", "node"}});
}

} // namespace
} // namespace tarnwick::ui
