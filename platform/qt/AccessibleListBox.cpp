#include "platform/qt/AccessibleListBox.h"

#include "platform/qt/ListBoxView.h"

#include <algorithm>

namespace platform::qt {

namespace {

// One entry of a list box. It has no widget of its own; it asks its list for what it
// shows, and finds its place there by its own id, since entries added above it move it.
class AccessibleListRow : public QAccessibleInterface {
public:
    explicit AccessibleListRow(const AccessibleListBox* list) : m_list(list) {}

    bool isValid() const override { return index() >= 0; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return const_cast<AccessibleListBox*>(m_list); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? m_list->entryText(index()) : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return m_list->rowRectOnScreen(index()); }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        // Entries below the last row drawn are in the list but not on the screen.
        if (!m_list->showsRow(index())) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }

private:
    int index() const { return m_list->indexOfChild(this); }

    const AccessibleListBox* m_list;
};

} // namespace

AccessibleListBox::AccessibleListBox(ListBoxView* view) : QAccessibleWidget(view, QAccessible::List)
{
    view->keepReaderInformed();
}

// Its rows go with it, unannounced: this happens as the list's widget goes, or as the
// application ends, when the rows may have gone before it.
AccessibleListBox::~AccessibleListBox()
{
    for (QAccessible::Id id : m_rows)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
}

ListBoxView* AccessibleListBox::view() const { return static_cast<ListBoxView*>(widget()); }

QAccessible::State AccessibleListBox::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    return s;
}

int AccessibleListBox::childCount() const
{
    const WindowRecord* r = view()->liveRecord();
    return r ? static_cast<int>(r->items.size()) : 0;
}

QAccessibleInterface* AccessibleListBox::child(int index) const
{
    int count = childCount();
    if (index < 0 || index >= count)
        return nullptr;
    matchEntries(count);
    QAccessible::Id& id = m_rows[static_cast<size_t>(index)];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new AccessibleListRow(this));
    return QAccessible::accessibleInterface(id);
}

int AccessibleListBox::indexOfChild(const QAccessibleInterface* child) const
{
    QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    auto at = std::find(m_rows.begin(), m_rows.end(), id);
    return at == m_rows.end() ? -1 : static_cast<int>(at - m_rows.begin());
}

QAccessibleInterface* AccessibleListBox::childAt(int x, int y) const
{
    for (int i = 0; i < childCount() && showsRow(i); ++i)
        if (rowRectOnScreen(i).contains(x, y))
            return child(i);
    return nullptr;
}

QString AccessibleListBox::entryText(int index) const
{
    const WindowRecord* r = view()->liveRecord();
    if (!r || index < 0 || static_cast<size_t>(index) >= r->items.size())
        return QString();
    return QString::fromStdString(r->items[static_cast<size_t>(index)]);
}

QRect AccessibleListBox::rowRectOnScreen(int index) const
{
    QRect row = view()->rowRect(index);
    return QRect(view()->mapToGlobal(row.topLeft()), row.size());
}

bool AccessibleListBox::showsRow(int index) const { return view()->showsRow(index); }

void AccessibleListBox::entriesChanged(ViewAspect aspect, int index)
{
    switch (aspect) {
    case ViewAspect::ItemInserted: {
        int count = childCount();
        if (index < 0 || index >= count)
            break;
        matchEntries(count - 1);
        m_rows.insert(m_rows.begin() + index, 0);
        // A row is made for the announcement only while a reader listens.
        if (QAccessible::isActive()) {
            QAccessibleEvent created(child(index), QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&created);
        }
        break;
    }
    case ViewAspect::ItemRemoved:
        forgetRow(index);
        break;
    default:
        forgetAllRows();
        break;
    }
}

// Entries that changed while no reader listened leave rows that are not theirs.
void AccessibleListBox::matchEntries(int count) const
{
    if (m_rows.size() == static_cast<size_t>(count))
        return;
    forgetAllRows();
    m_rows.assign(static_cast<size_t>(count), 0);
}

// A row whose entry has gone is said to be gone, then let go.
void AccessibleListBox::forgetRow(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_rows.size())
        return;
    QAccessible::Id id = m_rows[static_cast<size_t>(index)];
    if (QAccessibleInterface* row = id ? QAccessible::accessibleInterface(id) : nullptr) {
        QAccessibleEvent destroyed(row, QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&destroyed);
    }
    m_rows.erase(m_rows.begin() + index);
    if (id)
        QAccessible::deleteAccessibleInterface(id);
}

void AccessibleListBox::forgetAllRows() const
{
    while (!m_rows.empty())
        forgetRow(static_cast<int>(m_rows.size()) - 1);
}

} // namespace platform::qt
