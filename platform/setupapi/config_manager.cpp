// The configuration manager's view of the device tree.
#include "platform/setupapi/setupapi.h"
#include "platform/machine/machine_backend.h"

// Only a present device reports a parent. A known but absent device, or one whose parent is 0,
// gives CR_NO_SUCH_DEVNODE; an unknown one gives CR_INVALID_DEVNODE.
CONFIGRET CM_Get_Parent(DEVINST* pdnDevInst, DEVINST dnDevInst, ULONG) {
    if (!pdnDevInst) return CR_INVALID_POINTER;
    platform::machine::MachineView view = platform::machine::CurrentView();
    const platform::machine::DeviceNode* node = view.tree->Node(dnDevInst);
    if (!node) return CR_INVALID_DEVNODE;
    if (!view.Present(dnDevInst) || node->parent == 0) return CR_NO_SUCH_DEVNODE;
    *pdnDevInst = node->parent;
    return CR_SUCCESS;
}
