// Support routines of grid family B.
#include "gridB/SupportEh.h"

#include <algorithm>
#include <utility>

#include "classes/TypInfo.h"

QUILLA_IMPLEMENT_CLASS(TStoragePropertyInterceptor)

int CompareBookmarkStrings(TDataSet* DataSet, const TBookmark& A, const TBookmark& B) {
  return DataSet->CompareBookmarks(A, B);
}

TDataSet* MasterDataSetOf(TDataSet* DataSet) {
  if (!DataSet) return nullptr;
  try {
    if (!IsPublishedProp(DataSet, "MasterSource")) return nullptr;
    auto* source = dynamic_cast<TDataSource*>(GetObjectProp(DataSet, "MasterSource"));
    return source ? source->DataSet() : nullptr;
  } catch (const Exception&) {
    return nullptr;
  }
}

namespace {

std::vector<std::pair<TClass, TClass>>& Interceptors() {
  static std::vector<std::pair<TClass, TClass>> list;
  return list;
}

}  // namespace

void RegisterReadInterceptor(TClass TargetClass, TClass InterceptorClass) {
  auto& list = Interceptors();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.first == TargetClass; }),
             list.end());
  list.emplace_back(TargetClass, InterceptorClass);
}

void UnregisterReadInterceptor(TClass TargetClass, TClass InterceptorClass) {
  auto& list = Interceptors();
  list.erase(std::remove(list.begin(), list.end(), std::make_pair(TargetClass, InterceptorClass)), list.end());
}

TClass ReadInterceptorFor(TClass TargetClass) {
  for (const auto& e : Interceptors())
    if (e.first == TargetClass) return e.second;
  return nullptr;
}
