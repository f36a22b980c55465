#include "detail_interventions.h"

Tf_detail_interventions* f_detail_interventions = nullptr;

Tf_detail_interventions::Tf_detail_interventions(QWidget* parent) : QWidget(parent) {
    setObjectName("f_detail_interventions");
    resize(920, 721);
}

void Tf_detail_interventions::detail(const std::string&) {}
void Tf_detail_interventions::edit(const std::string&) {}
void Tf_detail_interventions::add() {}
void Tf_detail_interventions::Delete(const std::string&) {}
void Tf_detail_interventions::show_client_labels() {}
