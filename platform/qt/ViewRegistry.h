#pragma once

#include <QHash>

class QWidget;

namespace platform {
struct WindowRecord;
enum class ViewAspect;
} // namespace platform

namespace platform::qt {

// The one map between window records and the widgets that show them.
class ViewRegistry {
public:
    void create(WindowRecord* record);
    void destroy(WindowRecord* record);
    void update(WindowRecord* record, ViewAspect aspect, int index);

    static QWidget* widgetFor(const WindowRecord* record);
    static WindowRecord* recordFor(const QWidget* widget);
};

} // namespace platform::qt
