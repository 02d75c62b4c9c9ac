#pragma once
// The main window's menu bar as data: the main window builds its menus from it, and the write
// rights of the other windows name its items (TDM::CanWrite).

#include <QString>

#include <vector>

struct MainMenuItem
{
    QString name;    // the component name ("mnCantine"), also the name of its write right
    QString caption; // "&" marks the accelerator
    bool separatorBefore = false;
    std::vector<MainMenuItem> items;
    bool hidden = false; // kept in the menu, never shown
};

// The top-level items in their order, each with its sub-items.
const std::vector<MainMenuItem>& MainMenuItems();
