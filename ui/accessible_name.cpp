#include "ui/accessible_name.h"

#include "win32/system_library.h"

#include <utility>

namespace kelvane {
namespace {

// oleacc.dll is not one of the DLLs that Windows always takes from its system folder, and an
// import would be looked for beside the program first, before the program can restrict the
// search; the program runs elevated. So it is loaded from the system folder at the first
// question, and never freed: objects of its making can outlive any box in COM's stubs.
class Oleacc {
public:
    static const Oleacc& get() {
        static const Oleacc library;
        return library;
    }
    Oleacc(const Oleacc&) = delete;
    Oleacc& operator=(const Oleacc&) = delete;

    // S_OK, or why the library or one of its functions is missing.
    HRESULT loaded() const { return loaded_; }
    decltype(&CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
    decltype(&LresultFromObject) lresultFromObject = nullptr;

private:
    Oleacc() {
        const SystemLibrary oleacc = loadSystemLibrary(L"oleacc.dll");
        if (!oleacc.module) {
            loaded_ = HRESULT_FROM_WIN32(oleacc.error);
            return;
        }
        createStdAccessibleObject = libraryFunction<decltype(createStdAccessibleObject)>(
            oleacc.module, "CreateStdAccessibleObject");
        lresultFromObject =
            libraryFunction<decltype(lresultFromObject)>(oleacc.module, "LresultFromObject");
        loaded_ = createStdAccessibleObject && lresultFromObject
                      ? S_OK
                      : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }

    HRESULT loaded_ = E_FAIL;
};

// The object id of WM_GETOBJECT comes in the low 32 bits of lParam; on 64-bit Windows the upper
// half is not reliably the sign extension of a negative id such as OBJID_CLIENT.
bool isClientObject(LPARAM objectId) {
    return static_cast<DWORD>(objectId) == static_cast<DWORD>(OBJID_CLIENT);
}

// Sets the name through the platform's annotation service. S_OK and the service, which must
// clear the name again when the box goes, or the service's refusal.
HRESULT annotate(HWND box, const wchar_t* name, OwnedCom<IAccPropServices>& services) {
    OwnedCom<IAccPropServices> made;
    HRESULT result = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IAccPropServices, made.putVoid());
    if (FAILED(result)) return result;
    result = made->SetHwndPropStr(box, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                  PROPID_ACC_NAME, name);
    if (FAILED(result)) return result;
    services = std::move(made);
    return result;
}

}  // namespace

void AccessibleName::attach(HWND box, const wchar_t* name) {
    release();
    box_ = box;
    name_ = name;
    naming_ = BoxNaming{};
    if (!name) return;
    naming_.annotation = annotate(box, name, annotations_);
    naming_.way = SUCCEEDED(naming_.annotation) ? NamingWay::annotation : NamingWay::wrapper;
}

std::optional<LRESULT> AccessibleName::answerGetObject(WPARAM flags, LPARAM objectId) {
    if (naming_.way != NamingWay::wrapper || !isClientObject(objectId)) return std::nullopt;
    const Oleacc& oleacc = Oleacc::get();
    if (FAILED(oleacc.loaded())) {
        naming_.wrapper = oleacc.loaded();
        return std::nullopt;
    }
    if (!wrapper_) {
        OwnedCom<IAccessible> standard;
        const HRESULT made = oleacc.createStdAccessibleObject(
            box_, OBJID_CLIENT, IID_IAccessible, standard.putVoid());
        if (FAILED(made)) {
            naming_.wrapper = made;
            return std::nullopt;
        }
        wrapper_ = BoxAccessible::make(box_, name_, std::move(standard));
        if (!wrapper_) {
            naming_.wrapper = E_OUTOFMEMORY;
            return std::nullopt;
        }
    }
    // A new reference for each question, as the platform asks: the client takes it over.
    const LRESULT handed =
        oleacc.lresultFromObject(IID_IAccessible, flags, static_cast<IAccessible*>(wrapper_.get()));
    if (handed < 0) {
        naming_.wrapper = static_cast<HRESULT>(handed);
        return std::nullopt;
    }
    naming_.wrapper = S_OK;
    return handed;
}

void AccessibleName::release() {
    if (annotations_) {
        annotations_->ClearHwndProps(box_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                     &PROPID_ACC_NAME, 1);
        annotations_.reset();
    }
    if (wrapper_) {
        // Clients in other processes hold proxies: their next question fails instead of
        // reaching a box that is gone, and the references COM kept for them are dropped.
        CoDisconnectObject(static_cast<IAccessible*>(wrapper_.get()), 0);
        wrapper_->detach();
        wrapper_.reset();
    }
    naming_.way = NamingWay::none;
    box_ = nullptr;
}

}  // namespace kelvane
