/*
 * Supplies the grid's enumerations together with a small bit set that can hold them. A set gives
 * each enumerator one bit of a 32-bit word, so testing, adding and removing are single mask
 * operations usable at compile time. The raw word goes in through fromBits and out through bits,
 * which makes enumerator order part of any stored value.
 */
#pragma once
// Enumerations shared by the grid's classes. Names and order are those of the
// stored form definitions: an option set is stored as the number whose bit n
// is the option of rank n (the default set is 6397).

#include <cstdint>
#include <initializer_list>

// Inserting an option before the others would shift their bits: dgTitles has rank 2, so a stored 4
// would then select a different option.
enum TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgMultiSelect,
    dgConfirmDelete,
    dgCancelOnExit,
    dgFlat,
    dgMultilineTitle,
    dgDrawMemoText,
    dgDrawGraphic,
    dgFooters,
    dgAutoFitColumns,
    dgRowSizing,
};

enum TColumnValue {
    cvColor,
    cvWidth,
    cvFont,
    cvAlignment,
    cvReadOnly,
    cvImeMode,
    cvImeName,
    cvWordWrap,
    cvLookupDisplayFields,
    cvTitleColor,
    cvTitleCaption,
    cvTitleAlignment,
    cvTitleFont,
    cvFooterText,
    cvFooterAlignment,
    cvFooterFont,
    cvCheckboxActive,
    cvCheckboxColor,
    cvCheckboxType,
    cvCheckboxValueTrue,
    cvCheckboxValueFalse,
};

enum TSortMarker { smNone, smDown, smUp };
enum TCheckType { ctCheck, ctCross };
enum TColumnRestoreParam { crpColIndex, crpColWidths, crpSortMarker };
enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
enum TDBGridColumnsState { csDefault, csCustomized };
enum TEditStyle { esSimple, esEllipsis, esPickList, esDataList };

// A Delphi-like set over one of the enumerations above, stored as its bits.
template <typename E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items)
    {
        for (E item : items)
            m_bits |= bit(item);
    }
    // Takes the word unchecked: bits without an enumerator are kept and still count in comparisons
    // and in empty().
    static constexpr TSet fromBits(std::uint32_t bits)
    {
        TSet set;
        set.m_bits = bits;
        return set;
    }
    constexpr std::uint32_t bits() const { return m_bits; }
    constexpr bool contains(E item) const { return m_bits & bit(item); }
    constexpr TSet& operator+=(E item)
    {
        m_bits |= bit(item);
        return *this;
    }
    constexpr TSet& operator-=(E item)
    {
        m_bits &= ~bit(item);
        return *this;
    }
    constexpr TSet operator+(E item) const { return TSet(*this) += item; }
    constexpr TSet operator-(E item) const { return TSet(*this) -= item; }
    // Keeps the items found in exactly one of the two sets, so old ^ new yields what changed: 5 ^
    // 4 is 1, dgEditing.
    constexpr TSet operator^(TSet other) const { return fromBits(m_bits ^ other.m_bits); }
    constexpr bool operator==(const TSet&) const = default;
    constexpr bool empty() const { return m_bits == 0; }

private:
    // The rank must stay below 32, the width of the word, as a larger shift is undefined.
    static constexpr std::uint32_t bit(E item) { return std::uint32_t(1) << unsigned(item); }
    std::uint32_t m_bits = 0;
};

using TDBGridOptions = TSet<TDBGridOption>;
using TColumnValues = TSet<TColumnValue>;
using TColumnRestoreParams = TSet<TColumnRestoreParam>;

inline constexpr TDBGridOptions kDefaultGridOptions{dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                                                    dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
// 1+4+8+16+32+64+128 gives 253, and 2048+4096 brings it to 6397; reordering that alters the sum
// stops the build.
static_assert(kDefaultGridOptions.bits() == 6397);
