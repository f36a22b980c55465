#include "select_contrat.h"

Tf_select_contrat* f_select_contrat = nullptr;

Tf_select_contrat::Tf_select_contrat(QWidget* parent) : QWidget(parent) {
    setObjectName("f_select_contrat");
    resize(280, 715);
}

void Tf_select_contrat::Init() {}
