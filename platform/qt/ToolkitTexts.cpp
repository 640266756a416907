/*
 * Puts Qt's own dialog texts into Chinese in one of two ways: useToolkitTranslation installs the
 * qtbase_zh_CN translation from a folder and records in g_translated whether that worked. While
 * the flag is false, the setChineseTexts overloads write the labels onto each message box or file
 * chooser by hand.
 */
#include "platform/qt/ToolkitTexts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTranslator>

namespace platform::qt {

namespace {
bool g_translated = false;
}

bool useToolkitTranslation(const QString& folder)
{
    static QTranslator* translator = new QTranslator(QCoreApplication::instance());
    QCoreApplication::removeTranslator(translator);
    // installTranslator runs only after a successful load; on failure the translator stays removed
    // and the flag stays false, so the hand-written labels take over.
    g_translated = translator->load(QStringLiteral("qtbase_zh_CN"), folder) && QCoreApplication::installTranslator(translator);
    return g_translated;
}

void setChineseTexts(QMessageBox& box)
{
    if (g_translated)
        return;
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("确定"));
}

// The same words as the translation.
void setChineseTexts(QFileDialog& chooser)
{
    if (g_translated)
        return;
    // Directory mode changes the file-name and accept labels, so the chooser's mode must be set
    // before this call.
    bool folders = chooser.fileMode() == QFileDialog::Directory;
    chooser.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
    chooser.setLabelText(QFileDialog::FileName, folders ? QStringLiteral("目录：") : QStringLiteral("文件名称(&N)："));
    chooser.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
    chooser.setLabelText(QFileDialog::Accept, folders ? QStringLiteral("选择(&C)") : QStringLiteral("打开(&O)"));
    chooser.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
}

} // namespace platform::qt
