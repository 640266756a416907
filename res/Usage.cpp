// What `flip --help` prints, in both languages the program speaks to its users.
#include "res/Templates.h"

const char kUsageText[] = R"(用法: flip [选项] [文件... | 目录]
Usage: flip [OPTION]... [FILE... | FOLDER]

原地打乱文件,日后可以翻回恢复。给出的文件如同用"选 择 文 件"选中,
一个目录如同用"选 择 目 录"选中。
Scrambles files in place so that they can be restored later. Files given are
chosen as the file chooser chooses them; one folder as the folder chooser does.

  -h, --help     显示本帮助并退出 / show this help and exit
      --version  显示版本并退出 / show the version and exit
      --         此后的参数都是路径 / every argument after it is a path

Qt 的选项(如 -platform、-style)照常接受。
Qt's own options (-platform, -style, ...) are taken as usual.
)";
