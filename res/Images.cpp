// The icon and the picture, linked in from their files in res/ (draw_images.py draws
// them) as the byte ranges that res/Templates.h declares.

#define FLIP_EMBED(symbol, file)                                                                   \
    asm(".section .rodata\n"                                                                       \
        ".balign 16\n"                                                                             \
        ".global " #symbol "\n" #symbol ":\n"                                                      \
        ".incbin \"" FLIP_RES_DIR "/" file "\"\n"                                                  \
        ".global " #symbol "_end\n" #symbol "_end:\n"                                              \
        ".previous\n")

FLIP_EMBED(flip_about_icon, "AboutIcon.ico");
FLIP_EMBED(flip_about_picture, "AboutPicture.bmp");
