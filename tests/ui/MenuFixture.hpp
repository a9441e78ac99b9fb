#pragma once

// The whole panel content in its chrome, shown and active, over the fake view model; the
// chrome's size reports are recorded and applied, as the panel does.

#include "tests/ui/MenuTestSupport.hpp"
#include "ui/menu/MenuContentView.hpp"
#include "ui/menu/MenuWindowChrome.hpp"

#include <gtest/gtest.h>

namespace tarnwick::testing {

constexpr int kMenuWidth = 470; // the panel owner's width on a wide screen

struct MenuFixture {
    explicit MenuFixture(ui::RowFactory factory = {})
        : chrome(*machine.model, kMenuWidth, nullptr, std::move(factory)) {
        QObject::connect(&chrome, &ui::MenuWindowChrome::contentSizeChanged, &chrome,
                         [this](QSizeF size) {
                             sizes.push_back(size);
                             chrome.resize(size.toSize());
                         });
        machine.model->navigation().setIsMenuOpen(true);
        EXPECT_TRUE(showActive(chrome));
        settle();
    }

    ui::MenuContentView& content() { return chrome.content(); }
    TarnwickViewModel& model() { return *machine.model; }
    template <typename T> T& find(const QString& name) {
        T* widget = chrome.findChild<T*>(name);
        if (!widget) ADD_FAILURE() << "no " << name.toStdString();
        return *widget;
    }
    int reportedHeight() const { return sizes.empty() ? -1 : int(sizes.back().height()); }

    MenuMachine machine;
    std::vector<QSizeF> sizes;
    ui::MenuWindowChrome chrome;
};

} // namespace tarnwick::testing
