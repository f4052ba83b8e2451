// Data modules: a root of non-visual components (connections, datasets)
// laid out in a form file and found by other forms through its name.
#pragma once

#include "classes/Streaming.h"

class TDataModule : public TComponent {
  QUILLA_CLASS(TDataModule, TComponent)
 public:
  // An empty module (the platform's CreateNew); a module class with a form
  // file calls InitFromResource at the end of its own constructor.
  explicit TDataModule(TComponent* AOwner);
  ~TDataModule() override;

  // Reads the form files of the module's class and its ancestors, then runs
  // OnCreate. Raises EResNotFound "Resource %s not found" when the class has
  // none.
  void InitFromResource();
  // OnCreate and OnDestroy; a module class whose OnDestroy handler needs its
  // own members calls DoDestroy from its destructor (it runs once).
  void DoCreate();
  void DoDestroy();

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void DefineProperties(TFiler* Filer) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  bool OldCreateOrder = false;
  // Where the module sat in the designer, kept for writing back.
  int DesignHeight = 0;
  int DesignWidth = 0;
  int DesignOffsetX = 0;
  int DesignOffsetY = 0;
  int DesignPixelsPerInch = 0;

 private:
  bool FDestroyed = false;
};
