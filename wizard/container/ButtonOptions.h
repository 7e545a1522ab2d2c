#pragma once

#include <QString>

#include <array>
#include <cstdint>

// A set of navigation buttons as bit flags in a signed 64-bit integer.
class ButtonOptions {
public:
    constexpr ButtonOptions() = default;
    constexpr explicit ButtonOptions(int64_t rawValue) : _rawValue(rawValue) {}

    static const ButtonOptions Cancel;
    static const ButtonOptions Back;
    static const ButtonOptions Next;
    static const ButtonOptions Save;
    static const ButtonOptions TryAgain;
    static const ButtonOptions Close;

    constexpr int64_t rawValue() const { return _rawValue; }
    constexpr bool isEmpty() const { return _rawValue == 0; }

    constexpr ButtonOptions unite(ButtonOptions other) const {
        return ButtonOptions(_rawValue | other._rawValue);
    }
    constexpr ButtonOptions intersect(ButtonOptions other) const {
        return ButtonOptions(_rawValue & other._rawValue);
    }
    // True when every member of `other` is in this set (and `other` is not empty).
    constexpr bool contains(ButtonOptions other) const {
        return other._rawValue != 0 && (_rawValue & other._rawValue) == other._rawValue;
    }
    constexpr void insert(ButtonOptions other) { _rawValue |= other._rawValue; }
    constexpr void remove(ButtonOptions other) { _rawValue &= ~other._rawValue; }

    constexpr ButtonOptions operator|(ButtonOptions other) const { return unite(other); }
    constexpr ButtonOptions operator&(ButtonOptions other) const { return intersect(other); }
    friend constexpr bool operator==(ButtonOptions, ButtonOptions) = default;

    // The six members in the order the button row shows them.
    static const std::array<ButtonOptions, 6>& rowOrder();
    // A member's label on its button, in the language the wizard speaks.
    static QString label(ButtonOptions member);
    // A member's English name, the same in every language (for object names, tests and logs).
    static QString name(ButtonOptions member);
    // The English names of the members in this set, in row order, joined by ", ".
    QString describe() const;

private:
    int64_t _rawValue = 0;
};

inline constexpr ButtonOptions ButtonOptions::Cancel{1};
inline constexpr ButtonOptions ButtonOptions::Back{2};
inline constexpr ButtonOptions ButtonOptions::Next{4};
inline constexpr ButtonOptions ButtonOptions::Save{8};
inline constexpr ButtonOptions ButtonOptions::Close{16};
inline constexpr ButtonOptions ButtonOptions::TryAgain{32};
