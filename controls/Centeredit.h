#pragma once
// A one-line edit box whose text is centred (the octet boxes of the IP address control).

#include <QLineEdit>

class TCenterEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TCenterEdit(QWidget* parent = nullptr);
};
