// Message maps: a static table per class from (message, notification code, control id)
// to a member function, searched from the most derived class to its bases.
#pragma once

#include "platform/win32.h"

class CCmdTarget;
// Every handler is stored as this common member-function pointer type; AfxSig records its real
// signature.
typedef void (CCmdTarget::*AFX_PMSG)();

// Void takes nothing, Hcursor returns an HCURSOR, and Lwl takes WPARAM and LPARAM and returns
// LRESULT.
enum class AfxSig { Void, Hcursor, Lwl };

// One slot for whichever member-function pointer matches the entry's signature; the entry macros
// set it with designated initializers.
union AfxHandler {
    AFX_PMSG pfn;
    HCURSOR (CCmdTarget::*pfnHcursor)();
    LRESULT (CCmdTarget::*pfnLwl)(WPARAM, LPARAM);
};

// An entry matches by message, notification code and control id; every entry macro here sets code
// to 0.
struct AFX_MSGMAP_ENTRY {
    UINT message;
    UINT code;
    UINT id;
    AfxSig signature;
    AfxHandler handler;
};

struct AFX_MSGMAP {
    // Returns the base class's map, so a search can continue into the bases.
    const AFX_MSGMAP* (*base)();
    const AFX_MSGMAP_ENTRY* entries; // ends with an entry whose message is 0
};

// Goes inside the class body; the override requires a base that declares a virtual GetMessageMap.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens both function definitions and the ThisClass and TheBaseClass typedefs that the entry
// macros and END_MESSAGE_MAP use, so entries must sit between BEGIN and END.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }              \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
    {                                                                                              \
        typedef theClass ThisClass;                                                                \
        typedef baseClass TheBaseClass;                                                            \
        static const AFX_MSGMAP_ENTRY entries[] = {

// Closes the table with the zero-message terminator and builds a static map that chains to the
// base class's GetThisMessageMap.
#define END_MESSAGE_MAP()                                                                          \
    {0, 0, 0, AfxSig::Void, {nullptr}}                                                               \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};                     \
    (void)sizeof(ThisClass);                                                                       \
    return &map;                                                                                   \
    }

// The inner cast checks that memberFxn is a void() member of ThisClass; the outer one widens it to
// the CCmdTarget type.
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0, static_cast<UINT>(id), AfxSig::Void,                                           \
     {.pfn = static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(memberFxn))}},
// Button and static clicks map exactly like commands, matched by id alone.
#define ON_BN_CLICKED(id, memberFxn) ON_COMMAND(id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_COMMAND(id, memberFxn)
#define ON_WM_PAINT()                                                                              \
    {WM_PAINT, 0, 0, AfxSig::Void, {.pfn = static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::OnPaint))}},
#define ON_WM_QUERYDRAGICON()                                                                      \
    {WM_QUERYDRAGICON, 0, 0, AfxSig::Hcursor,                                                      \
     {.pfnHcursor = static_cast<HCURSOR (CCmdTarget::*)()>(&ThisClass::OnQueryDragIcon)}},
// memberFxn must take WPARAM and LPARAM and return LRESULT.
#define ON_MESSAGE(message, memberFxn)                                                             \
    {static_cast<UINT>(message), 0, 0, AfxSig::Lwl,                                                \
     {.pfnLwl = static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(                              \
          static_cast<LRESULT (ThisClass::*)(WPARAM, LPARAM)>(memberFxn))}},
