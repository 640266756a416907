// The list box class: unsorted entries of text; a list with LBS_NOSEL selects nothing.
#include "platform/WindowRecord.h"

#include <cstring>

namespace platform {

LRESULT listBoxClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Any message for a window without a record returns 0.
    WindowRecord* r = record(hwnd);
    if (!r)
        return 0;
    auto& items = r->items;
    int count = static_cast<int>(items.size());
    // wParam is read as a signed index, so (WPARAM)-1 becomes -1.
    int index = static_cast<int>(wParam);
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (message) {
    case LB_ADDSTRING:
        // Appends at the end and returns the new entry's index, which is the old count.
        items.insert(items.size(), text ? text : "");
        notifyView(r, ViewAspect::ItemInserted, count);
        return count;
    case LB_INSERTSTRING:
        // -1 appends: with 3 entries, index -1 becomes 3, while 4 or any other negative index is
        // rejected.
        if (index == -1)
            index = count;
        if (index < 0 || index > count)
            return LB_ERR;
        items.insert(static_cast<size_t>(index), text ? text : "");
        notifyView(r, ViewAspect::ItemInserted, index);
        return index;
    case LB_DELETESTRING:
        if (index < 0 || index >= count)
            return LB_ERR;
        items.erase(static_cast<size_t>(index));
        notifyView(r, ViewAspect::ItemRemoved, index);
        // Returns the number of entries left after the removal.
        return count - 1;
    case LB_RESETCONTENT:
        items.clear();
        // Clearing the list also clears the selection, since no entry is left.
        r->currentSelection = LB_ERR;
        notifyView(r, ViewAspect::ItemsReset);
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_GETTEXTLEN:
        return index >= 0 && index < count ? static_cast<LRESULT>(items[static_cast<size_t>(index)].size()) : LB_ERR;
    case LB_GETTEXT: {
        if (index < 0 || index >= count || !lParam)
            return LB_ERR;
        const std::string& item = items[static_cast<size_t>(index)];
        // The caller's buffer must hold the entry plus its zero; LB_GETTEXTLEN gives the length to
        // size it.
        std::memcpy(reinterpret_cast<char*>(lParam), item.c_str(), item.size() + 1);
        return static_cast<LRESULT>(item.size());
    }
    case LB_GETCURSEL:
        return r->currentSelection;
    case LB_SETCURSEL:
        if (r->style & LBS_NOSEL)
            return LB_ERR;
        // An out-of-range index clears the selection and returns LB_ERR.
        r->currentSelection = index >= 0 && index < count ? index : LB_ERR;
        return r->currentSelection;
    case LB_SELECTSTRING: {
        if ((r->style & LBS_NOSEL) || !text)
            return LB_ERR;
        size_t prefix = std::strlen(text);
        // The search starts just after index, so -1 starts at the first entry and 2 at the fourth,
        // with no wrap-around. Matching is by case-sensitive prefix, so empty text matches the
        // first entry searched.
        for (int i = index < 0 ? 0 : index + 1; i < count; ++i)
            if (items[static_cast<size_t>(i)].compare(0, prefix, text) == 0) {
                r->currentSelection = i;
                return i;
            }
        return LB_ERR;
    }
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace platform
