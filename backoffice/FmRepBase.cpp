/*
 * Fills in the texts shared by the printed reports, taking the operator's name from FUIf and the
 * job name from the derived report's title label, and leaves layout and preview to dcQP. SetUIf
 * has to come before Preview, or the footer lacks the current operator.
 */
#include "FmRepBase.h"

QUILLA_PUBLISHED(TRepBaseForm,
  Field("dcQP", &Self::dcQP),
  Field("PageHeaderBand1", &Self::PageHeaderBand1),
  Field("qlbRightHeader", &Self::qlbRightHeader),
  Field("DetailBand1", &Self::DetailBand1),
  Field("PageFooterBand1", &Self::PageFooterBand1),
  Field("qlbPrintTimeCaption", &Self::qlbPrintTimeCaption),
  Field("qsdPrintTime", &Self::qsdPrintTime),
  Field("qsdPageNumber", &Self::qsdPageNumber),
  Field("qlbPageWord", &Self::qlbPageWord),
  Field("qlbUserCaption", &Self::qlbUserCaption),
  Field("qlbUserName", &Self::qlbUserName),
  Field("qlbPrintSys", &Self::qlbPrintSys),
  Method("FormShow", &Self::FormShow))

void TRepBaseForm::FormShow(TObject*) {
  // A caption given to this label before the layout is lost here, as is one given to qlbUserName.
  qlbRightHeader->SetCaption("");
  SetCaption("Zelto软件Harvo报表");
  dcQP->ReportTitle = "Zelto软件Harvo报表";
  // A printout is named after the title printed on it ("交班明细表.pdf"),
  // as the grids' printouts are.
  dcQP->JobTitle = TitleLabel() ? TitleLabel()->Caption() : String();
  qlbPrintSys->SetCaption("制表ZeltoHarvo系统");
  qlbUserName->SetCaption(FUIf.EMPName);
}

void TRepBaseForm::Preview() { dcQP->Preview(); }
