#pragma once

// A program's accessibility tree as a screen reader reads it over AT-SPI, through
// tests/e2e/accessible_tree.py: each showing control's role, name and place on the screen.
#include "tests/support/TestProcess.hpp"

#include <QRect>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::testing {

struct AccessibleNode {
    int depth = 0;
    std::string role;
    std::string name;
    QRect extents;
    bool isFocused = false;
    int parent = -1; // index in the tree; -1 for the application
};

class AccessibleTree {
public:
    // Reads the tree of process `pid`; empty while it is not on the accessibility bus.
    static AccessibleTree read(int32_t pid, const std::vector<std::string>& environment) {
        const auto finished =
            runToEnd({"/usr/bin/python3", TARNWICK_SOURCE_DIR "/tests/e2e/accessible_tree.py",
                      std::to_string(pid)},
                     {.environment = environment, .errors = Errors::quiet});
        AccessibleTree tree;
        if (finished.exitCode() == 0) tree.parse(finished.out);
        return tree;
    }

    bool empty() const { return nodes_.empty(); }
    const std::vector<AccessibleNode>& nodes() const { return nodes_; }

    // Indices of the nodes below `ancestor` (-1: the whole tree) that `matches`, in tree order.
    std::vector<int> findAll(const std::function<bool(const AccessibleNode&)>& matches,
                             int ancestor = -1) const {
        std::vector<int> found;
        for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
            if (isBelow(i, ancestor) && matches(nodes_[i])) found.push_back(i);
        return found;
    }
    std::optional<int> find(const std::function<bool(const AccessibleNode&)>& matches,
                            int ancestor = -1) const {
        const auto found = findAll(matches, ancestor);
        if (found.empty()) return std::nullopt;
        return found.front();
    }
    std::optional<int> findNamed(const std::string& name, int ancestor = -1) const {
        return find([&](const AccessibleNode& node) { return node.name == name; }, ancestor);
    }
    const AccessibleNode& operator[](int index) const { return nodes_[index]; }

    // One line a node, indented by depth: for failure messages.
    std::string dump() const {
        std::string text;
        for (const auto& node : nodes_)
            text += std::string(2 * node.depth, ' ') + node.role + " \"" + node.name + "\"\n";
        return text;
    }

private:
    bool isBelow(int index, int ancestor) const {
        if (ancestor < 0) return true;
        for (int at = nodes_[index].parent; at >= 0; at = nodes_[at].parent)
            if (at == ancestor) return true;
        return false;
    }

    void parse(const std::string& text) {
        std::istringstream lines(text);
        std::vector<int> open; // the last node seen at each depth
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');)
                fields.push_back(cell);
            if (fields.size() == 7) fields.emplace_back(); // getline drops an empty last field
            if (fields.size() != 8) continue;
            AccessibleNode node;
            try {
                node.depth = std::stoi(fields[0]);
                node.extents = QRect(std::stoi(fields[3]), std::stoi(fields[4]),
                                     std::stoi(fields[5]), std::stoi(fields[6]));
            } catch (...) {
                continue;
            }
            node.role = fields[1];
            node.name = fields[2];
            node.isFocused = fields[7] == "focused";
            open.resize(static_cast<size_t>(node.depth) + 1, -1);
            node.parent = node.depth > 0 ? open[node.depth - 1] : -1;
            open[node.depth] = static_cast<int>(nodes_.size());
            nodes_.push_back(std::move(node));
        }
    }

    std::vector<AccessibleNode> nodes_;
};

} // namespace tarnwick::testing
