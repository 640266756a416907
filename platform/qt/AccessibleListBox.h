// What a screen reader reads of a list box: a list whose rows are its entries, in the
// order they are drawn. A row is an interface of its own, made when first asked for and
// kept while its entry is in the list, so a reader that holds it keeps the same entry.
#pragma once

#include "platform/WindowRecord.h"

#include <QAccessibleWidget>
#include <deque>

namespace platform::qt {

class ListBoxView;

class AccessibleListBox : public QAccessibleWidget {
public:
    explicit AccessibleListBox(ListBoxView* view);
    ~AccessibleListBox() override;

    QAccessible::Role role() const override { return QAccessible::List; }
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // Called as the entries change, after the record has changed.
    void entriesChanged(ViewAspect aspect, int index);

    // For the rows.
    QString entryText(int index) const;
    QRect rowRectOnScreen(int index) const;
    bool showsRow(int index) const;

private:
    ListBoxView* view() const;
    void matchEntries(int count) const;
    void forgetRow(int index) const;
    void forgetAllRows() const;

    // One slot per entry: the id of its row's interface, or 0 until one is asked for.
    mutable std::deque<QAccessible::Id> m_rows;
};

} // namespace platform::qt
