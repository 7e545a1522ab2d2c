/*
 * Supplies the light and dark palettes as plain values, which a test can set on the whole
 * application or on a single widget. The light one is asked of the Fusion style, while the dark
 * one is filled from a fixed table and needs no GTK theme at run time.
 */
#pragma once

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

// The two desktop palettes the window is checked against: Fusion's own light palette, and the
// dark palette that Qt's GTK 3 platform theme reads from Adwaita:dark (taken from a run with
// QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark).
namespace TestPalettes {

inline QPalette light() {
    // The caller owns the style that create() returns. The palette is returned by value, so it
    // outlives the style.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

inline QPalette dark() {
    // Roles the table leaves out, such as LinkVisited, keep what a default-constructed palette
    // gives them.
    QPalette p;
    struct Role {
        QPalette::ColorRole role;
        const char* active;
        const char* disabled;
    };
    const Role roles[] = {
        {QPalette::WindowText, "#f0f0f0", "#828282"},
        {QPalette::Button, "#323232", "#323232"},
        {QPalette::Light, "#4b4b4b", "#4b4b4b"},
        {QPalette::Midlight, "#2a2a2a", "#2a2a2a"},
        {QPalette::Dark, "#212121", "#bebebe"},
        {QPalette::Mid, "#262626", "#262626"},
        {QPalette::Text, "#f0f0f0", "#828282"},
        {QPalette::BrightText, "#4b4b4b", "#4b4b4b"},
        {QPalette::ButtonText, "#f0f0f0", "#828282"},
        {QPalette::Base, "#242424", "#323232"},
        {QPalette::Window, "#323232", "#323232"},
        {QPalette::Shadow, "#191919", "#252525"},
        {QPalette::Highlight, "#308cc6", "#919191"},
        {QPalette::HighlightedText, "#f0f0f0", "#f0f0f0"},
        {QPalette::Link, "#308cc6", "#308cc6"},
        {QPalette::AlternateBase, "#2b2b2b", "#2b2b2b"},
        {QPalette::ToolTipBase, "#ffffdc", "#ffffdc"},
        {QPalette::ToolTipText, "#000000", "#000000"},
        {QPalette::PlaceholderText, "#f0f0f0", "#f0f0f0"},
    };
    for (const Role& r : roles) {
        p.setColor(QPalette::Active, r.role, QColor(QLatin1String(r.active)));
        // Inactive repeats the active colour, so losing the window focus changes nothing: Text is
        // #f0f0f0 in both groups and #828282 only when disabled.
        p.setColor(QPalette::Inactive, r.role, QColor(QLatin1String(r.active)));
        p.setColor(QPalette::Disabled, r.role, QColor(QLatin1String(r.disabled)));
    }
    return p;
}

} // namespace TestPalettes
