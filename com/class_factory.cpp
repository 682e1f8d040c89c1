/*
 * Gives COM clients their automation objects through one factory shared by the whole library: a
 * client gets an interface of it from TheClassFactory, and CreateInstance passes the request on to
 * AutomationObject::Create.
 */
#include "class_factory.hpp"

#include "automation_object.hpp"
#include "module.hpp"

namespace pelm::com {
namespace {

class ClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is a static object, not heap memory, so the counts are constants and Release never
  // destroys it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return AutomationObject::Create(iid, out);
  }

  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    com::LockServer(lock != FALSE);
    return S_OK;
  }
};

}  // namespace

IClassFactory& TheClassFactory() {
  static ClassFactory factory;
  return factory;
}

}  // namespace pelm::com
